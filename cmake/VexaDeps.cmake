# Imported targets for the cross-built dependencies. scripts/install-deps.sh
# records where it put each prefix; zlib comes from Debian's MinGW package.
set(VEXA_DEPS_CACHE "$ENV{VEXA_DEPS_CACHE}")
if(NOT VEXA_DEPS_CACHE)
  set(VEXA_DEPS_CACHE /var/cache/vexa-deps)
endif()
if(NOT EXISTS ${VEXA_DEPS_CACHE}/prefixes.cmake)
  message(FATAL_ERROR "Run scripts/install-deps.sh first (no ${VEXA_DEPS_CACHE}/prefixes.cmake)")
endif()
include(${VEXA_DEPS_CACHE}/prefixes.cmake)
string(TOUPPER "${VEXA_TRIPLET}" _vexa_var)
string(REPLACE "-" "_" _vexa_var "${_vexa_var}")
set(VEXA_DEP_PREFIXES ${VEXA_PREFIX_PATH_${_vexa_var}})
list(APPEND CMAKE_FIND_ROOT_PATH ${VEXA_DEP_PREFIXES})
list(APPEND CMAKE_PREFIX_PATH /)

set(ZLIB_USE_STATIC_LIBS ON)
find_package(ZLIB REQUIRED)

set(OPENSSL_USE_STATIC_LIBS TRUE)
find_package(OpenSSL 3 REQUIRED)
set_property(TARGET OpenSSL::Crypto APPEND PROPERTY INTERFACE_LINK_LIBRARIES ws2_32 crypt32 bcrypt)

find_package(jsoncpp CONFIG REQUIRED)
if(TARGET jsoncpp_static AND NOT TARGET JsonCpp::JsonCpp)
  add_library(JsonCpp::JsonCpp ALIAS jsoncpp_static)
endif()

find_package(GTest CONFIG REQUIRED)

# libcurl and minizip install no CMake package files: wrap the static archives.
function(vexa_static_import target lib header)
  find_library(_lib_${lib} NAMES ${lib} REQUIRED NO_CACHE)
  find_path(_inc_${lib} NAMES ${header} REQUIRED NO_CACHE)
  add_library(${target} STATIC IMPORTED GLOBAL)
  set_target_properties(${target} PROPERTIES IMPORTED_LOCATION ${_lib_${lib}}
    INTERFACE_INCLUDE_DIRECTORIES ${_inc_${lib}})
endfunction()

vexa_static_import(CURL::libcurl libcurl.a curl/curl.h)
set_property(TARGET CURL::libcurl PROPERTY INTERFACE_LINK_LIBRARIES
  OpenSSL::SSL OpenSSL::Crypto ZLIB::ZLIB ws2_32 crypt32 bcrypt wldap32)
set_property(TARGET CURL::libcurl APPEND PROPERTY INTERFACE_COMPILE_DEFINITIONS CURL_STATICLIB)

vexa_static_import(minizip::minizip libminizip.a minizip/unzip.h)
set_property(TARGET minizip::minizip PROPERTY INTERFACE_LINK_LIBRARIES ZLIB::ZLIB)

# Header-only: nanosvg (extracted from Debian's source) and stb (libstb-dev).
find_path(NANOSVG_INCLUDE_DIR NAMES nanosvg/nanosvg.h REQUIRED NO_CACHE)
add_library(nanosvg::nanosvg INTERFACE IMPORTED GLOBAL)
set_target_properties(nanosvg::nanosvg PROPERTIES INTERFACE_INCLUDE_DIRECTORIES ${NANOSVG_INCLUDE_DIR})

# Only the stb folder, never the whole Linux include tree.
add_library(stb::stb INTERFACE IMPORTED GLOBAL)
target_compile_options(stb::stb INTERFACE -isystem /usr/include/stb)
