# Build flags fixed in one place for every target of the project.

# Release builds are optimised for size: the programs are copied around with the stack, and none
# of their work waits on the processor. Each function and datum gets its own section, so that
# the programs' link can drop what nothing calls.
if(NOT MSVC)
  set(CMAKE_C_FLAGS_RELEASE "-Os -DNDEBUG")
  set(CMAKE_CXX_FLAGS_RELEASE "-Os -DNDEBUG")
endif()

function(brk_target_options target)
  target_compile_features(${target} PUBLIC cxx_std_20)
  if(MSVC)
    target_compile_options(${target} PRIVATE /W4 /utf-8 /permissive-)
  else()
    target_compile_options(${target} PRIVATE -Wall -Wextra)
  endif()
  if(WIN32)
    target_compile_definitions(${target} PUBLIC
      UNICODE _UNICODE NOMINMAX WIN32_LEAN_AND_MEAN _WIN32_WINNT=0x0601 WINVER=0x0601)
    if(NOT MSVC)
      target_compile_options(${target} PRIVATE $<$<CONFIG:Release>:-ffunction-sections -fdata-sections>)
    endif()
  endif()
endfunction()

# A GUI program (no console window) for Windows.
function(brk_gui_program target)
  brk_target_options(${target})
  if(MSVC)
    set_target_properties(${target} PROPERTIES WIN32_EXECUTABLE ON)
    # The manifests come from the program's resource script; the linker must not add its own.
    target_link_options(${target} PRIVATE /MANIFEST:NO)
  else()
    target_link_options(${target} PRIVATE -mwindows $<$<CONFIG:Release>:-Wl,--gc-sections>)
    # A Release program ships stripped: its symbols and the runtime's debugging data go into
    # NAME.exe.debug beside it in the build folder, which the stripped file names (a debugger
    # finds it there).
    if(CMAKE_BUILD_TYPE STREQUAL "Release" AND CMAKE_OBJCOPY)
      add_custom_command(TARGET ${target} POST_BUILD
        COMMAND ${CMAKE_OBJCOPY} --only-keep-debug $<TARGET_FILE:${target}> $<TARGET_FILE:${target}>.debug
        COMMAND ${CMAKE_OBJCOPY} --strip-all --add-gnu-debuglink=$<TARGET_FILE:${target}>.debug
                $<TARGET_FILE:${target}>
        VERBATIM)
    endif()
  endif()
endfunction()
