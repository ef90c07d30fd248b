set(gtest_force_shared_crt OFF CACHE BOOL "" FORCE)
set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
add_subdirectory(/usr/src/googletest/googletest ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)

# One executable per room, run whole: discovering each test would start wine once more at build time.
# FILTER leaves out the tests of what Windows does not have.
function(fivekeys_windows_test name)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "FILTER" "")
  add_executable(${name} ${arg_UNPARSED_ARGUMENTS})
  target_link_libraries(${name} PRIVATE gtest gtest_main)
  target_include_directories(${name} PRIVATE ${CMAKE_CURRENT_SOURCE_DIR})
  set(filter)
  if(arg_FILTER)
    set(filter --gtest_filter=${arg_FILTER})
  endif()
  add_test(NAME ${name} COMMAND ${name} ${filter})
endfunction()

# The dictionary, without its image between starts, which Windows does not keep.
fivekeys_windows_test(dictionary_test dictionary_test.cpp FILTER -TrieImageTest.*:DamagedImageTest.*)
target_link_libraries(dictionary_test PRIVATE dictionary)

# The layouts file and the grid's cursor rule.
fivekeys_windows_test(layout_file_test layout_file_test.cpp)
target_link_libraries(layout_file_test PRIVATE keyboard)

# The error box's fit, and the Windows forms of the platform's file functions.
fivekeys_windows_test(platform_files_test message_fit_test.cpp win32_files_test.cpp)
target_link_libraries(platform_files_test PRIVATE platform)

# The program's window read by its controls' window texts, as a screen reader on Windows reads it.
add_executable(window_texts e2e/win32/window_texts.cpp)
target_link_options(window_texts PRIVATE -municode)
