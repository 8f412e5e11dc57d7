# Share links and the tunnel document: parser and builder tables with the
# expected documents in data/tunnel/, then the tunnel program (Debian's v2ray,
# run natively) checks and runs every document the client builds.
vexa_add_gtest(test_tunnel_config
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/TunnelConfigTest.cpp
          ${CMAKE_CURRENT_LIST_DIR}/TunnelConfigApiHostTest.cpp
  LIBS vexa_services)
target_compile_definitions(test_tunnel_config PRIVATE
  VEXA_TUNNEL_DATA_DIR="${VEXA_SOURCE_DIR_WIN}/tests/client/services/tunnel/data/tunnel/")

add_executable(tunnel_doc_writer ${CMAKE_CURRENT_LIST_DIR}/TunnelDocWriter.cpp)
target_link_libraries(tunnel_doc_writer PRIVATE vexa_build_flags vexa_services)

if(CMAKE_CROSSCOMPILING_EMULATOR)
  set(_tunnel_out ${CMAKE_CURRENT_BINARY_DIR}/tunnel_docs)
  set(_tunnel_assets ${_tunnel_out}/assets)
  set(_tunnel_testbed ${CMAKE_SOURCE_DIR}/testbed/v2ray)

  # Set-up: the documents (written under Wine) and the geo files smart mode needs.
  vexa_slot_test(_slot_run _slot_timeout 120)
  set_target_properties(tunnel_doc_writer PROPERTIES CROSSCOMPILING_EMULATOR "${_slot_run};${VEXA_WINE_LOADER}")
  add_test(NAME tunnel_documents_write COMMAND tunnel_doc_writer "Z:${_tunnel_out}")
  add_test(NAME tunnel_geodata
    COMMAND /usr/bin/python3 ${_tunnel_testbed}/make_geodata.py ${_tunnel_assets})
  add_test(NAME tunnel_documents_remove COMMAND ${CMAKE_COMMAND} -E rm -rf ${_tunnel_out})
  set_tests_properties(tunnel_documents_write tunnel_geodata PROPERTIES
    FIXTURES_SETUP tunnel_documents LABELS tunnel)
  set_tests_properties(tunnel_documents_write PROPERTIES TIMEOUT ${_slot_timeout} ${VEXA_SLOT_RESOURCES})
  set_tests_properties(tunnel_documents_remove PROPERTIES
    FIXTURES_CLEANUP tunnel_documents LABELS tunnel)

  # A check passes only when v2ray says so and ends with status 0: with a
  # pass expression CTest ignores the status.
  foreach(_doc trojan_global trojan_smart vmess_global vmess_smart)
    add_test(NAME tunnel_v2ray_accepts_${_doc}
      COMMAND /bin/sh -c "/usr/bin/v2ray -test -config \"$1\" || { echo \"v2ray ended with status $?\"; exit 1; }"
              v2ray ${_tunnel_out}/${_doc}.json)
    set_tests_properties(tunnel_v2ray_accepts_${_doc} PROPERTIES
      FIXTURES_REQUIRED tunnel_documents ENVIRONMENT V2RAY_LOCATION_ASSET=${_tunnel_assets}
      PASS_REGULAR_EXPRESSION "Configuration OK\\." FAIL_REGULAR_EXPRESSION "v2ray ended with status"
      TIMEOUT 30 LABELS tunnel)
  endforeach()

  # Real tunnels on loopback through 127.0.0.1:10709: each in a slot's
  # network namespace.
  foreach(_run trojan_global:trojan vmess_smart:vmess)
    string(REPLACE ":" ";" _run "${_run}")
    list(GET _run 0 _doc)
    list(GET _run 1 _protocol)
    vexa_slot_test(_slot_run _slot_timeout 60 ALONE)
    add_test(NAME tunnel_end_to_end_${_doc}
      COMMAND ${_slot_run} /usr/bin/python3 ${_tunnel_testbed}/tunnel_e2e.py
              ${_tunnel_out}/${_doc}.json ${_protocol} ${_tunnel_assets})
    set_tests_properties(tunnel_end_to_end_${_doc} PROPERTIES
      FIXTURES_REQUIRED tunnel_documents TIMEOUT ${_slot_timeout} LABELS tunnel ${VEXA_SLOT_RESOURCES})
  endforeach()
endif()
