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

# The settings (file, command line, the shipped example), the steady-hand filter and the scanner over a
# plain keyboard, with the Windows backend's key names.
fivekeys_windows_test(input_test settings_test.cpp scanner_test.cpp)
target_link_libraries(input_test PRIVATE input platform_win32)
target_compile_definitions(input_test PRIVATE FIVEKEYS_SOURCE_DIR="${PROJECT_SOURCE_DIR}")

# The window's parts that need no window: the text saver, what is said and when, the extra keys' grid,
# the word eraser and the history of texts.
fivekeys_windows_test(window_test text_saver_test.cpp spoken_text_test.cpp extra_keys_test.cpp)
target_link_libraries(window_test PRIVATE window keyboard)

# The typing-cost tool's counts, searches and command.
fivekeys_windows_test(cost_test cost_test.cpp)
target_link_libraries(cost_test PRIVATE cost)
target_compile_definitions(cost_test PRIVATE FIVEKEYS_SOURCE_DIR="${PROJECT_SOURCE_DIR}")

# The error box's fit, and the Windows forms of the platform's file functions.
fivekeys_windows_test(platform_files_test message_fit_test.cpp win32_files_test.cpp)
target_link_libraries(platform_files_test PRIVATE platform)

# The Win32 backend's key names and code page.
fivekeys_windows_test(win32_backend_test win32_backend_test.cpp)
target_link_libraries(win32_backend_test PRIVATE platform_win32)

# The program's window read by its controls' window texts, as a screen reader on Windows reads it.
add_executable(window_texts e2e/win32/window_texts.cpp)
target_link_options(window_texts PRIVATE -municode)
# What a Start-menu shortcut starts.
add_executable(shortcut_of e2e/win32/shortcut_of.cpp)
target_link_options(shortcut_of PRIVATE -municode)
target_link_libraries(shortcut_of PRIVATE ole32 uuid)

# The program under wine on Xvfb with a window manager: the phrase, the list, ВЫХОД and the kept text; a
# bad layouts file's box; one switch; the window at 96 and 120 dpi (grabs in the output folder); the
# installer, silent, its Start-menu entries, the program started as the default one says, the uninstaller.
add_test(NAME e2e_win32
         COMMAND /usr/bin/python3 ${CMAKE_CURRENT_SOURCE_DIR}/e2e/win32_e2e.py $<TARGET_FILE:fivekeys>
                 ${CMAKE_CURRENT_BINARY_DIR}/e2e)
set(installer)
if(TARGET fivekeys_setup)
  set(installer "FIVEKEYS_SETUP=${PROJECT_BINARY_DIR}/fivekeys-setup.exe")
endif()
set_tests_properties(e2e_win32 PROPERTIES SKIP_RETURN_CODE 77 RUN_SERIAL TRUE
                     ENVIRONMENT "FIVEKEYS_WINDOW_TEXTS=$<TARGET_FILE:window_texts>;FIVEKEYS_SHORTCUT_OF=$<TARGET_FILE:shortcut_of>;${installer}")
