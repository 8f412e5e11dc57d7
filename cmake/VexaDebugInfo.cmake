# vexa_split_debug_info(<target>)
# The shipped programs carry no symbols or debug sections: these go to "<program>.debug"
# beside it, linked by name, so a crash dump can still be read against them.
# Wine maps a whole image (its sections are not page-aligned), so some 20 MiB
# of debug data would otherwise sit in every user's memory.
function(vexa_split_debug_info target)
  if(NOT CMAKE_OBJCOPY)
    message(FATAL_ERROR "objcopy not found: the programs cannot be stripped")
  endif()
  add_custom_command(TARGET ${target} POST_BUILD
    COMMAND ${CMAKE_OBJCOPY} --only-keep-debug $<TARGET_FILE:${target}> $<TARGET_FILE:${target}>.debug
    COMMAND ${CMAKE_OBJCOPY} --strip-all --add-gnu-debuglink=$<TARGET_FILE:${target}>.debug
            $<TARGET_FILE:${target}>
    VERBATIM)
endfunction()
