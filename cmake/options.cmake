# Build flags fixed in one place for every target of the project.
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
    target_link_options(${target} PRIVATE -mwindows)
  endif()
endfunction()
