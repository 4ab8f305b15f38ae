# The program folder on Windows: the program and its Access converter, the
# Qt plugins and DLLs they load and no others, Qt's Persian translation and
# the sample book, beside which the installer's shortcut starts the program.
# ./windows installs it (cmake --install --strip) and packs it.

# A window program: no console window opens beside it.
set_target_properties(jamkol PROPERTIES OUTPUT_NAME nivara WIN32_EXECUTABLE ON)

# Its icon, for Explorer and the shortcut, drawn from the same picture as
# the Linux one.
set(icon ${PROJECT_BINARY_DIR}/nivara.ico)
add_custom_command(OUTPUT ${icon}
  COMMAND rendersvg ${PROJECT_SOURCE_DIR}/assets/icon.svg ${icon} 48 48
  DEPENDS rendersvg ${PROJECT_SOURCE_DIR}/assets/icon.svg
  COMMENT "Rendering the program icon for Windows"
  VERBATIM)
file(CONFIGURE OUTPUT ${PROJECT_BINARY_DIR}/nivara.rc CONTENT "1 ICON \"${icon}\"\n")
target_sources(jamkol PRIVATE ${PROJECT_BINARY_DIR}/nivara.rc)
set_source_files_properties(${PROJECT_BINARY_DIR}/nivara.rc PROPERTIES OBJECT_DEPENDS ${icon})
install(TARGETS jamkol nivara-jet2sqlite RUNTIME DESTINATION .)
install(FILES ${NIVARA_SAMPLE_BOOK} DESTINATION .)

# qt.conf puts Qt's plugins and translations in the program folder.
install(FILES ${CMAKE_CURRENT_LIST_DIR}/qt.conf DESTINATION .)
find_file(NIVARA_QT_PERSIAN qtbase_fa.qm PATHS /usr/share/qt6/translations
          NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH REQUIRED)
install(FILES ${NIVARA_QT_PERSIAN} DESTINATION translations)

# The plugins Qt loads at run time: the Windows platform, the SQLite
# driver and the native style. The pictures are drawn by Qt Svg, linked.
set(plugins "")
foreach(plugin IN ITEMS platforms/qwindows sqldrivers/qsqlite styles/qwindowsvistastyle)
  get_filename_component(kind ${plugin} DIRECTORY)
  install(FILES ${QT6_INSTALL_PREFIX}/${QT6_INSTALL_PLUGINS}/${plugin}.dll DESTINATION ${kind})
  list(APPEND plugins ${plugin}.dll)
endforeach()

# The DLLs the programs and plugins load, found by reading their imports.
install(CODE "
  set(folder \"\${CMAKE_INSTALL_PREFIX}\")
  set(programs nivara.exe nivara-jet2sqlite.exe)
  set(plugins ${plugins})
  set(dll_dirs \"${NIVARA_WINDOWS_DLL_DIRS}\")
  set(objdump \"${CMAKE_OBJDUMP}\")
  set(strip \"${CMAKE_STRIP}\")
  include(\"${CMAKE_CURRENT_LIST_DIR}/DeployDlls.cmake\")
")

# cmake --build <build> --target windows_packages: the program folder, its
# zip and the installer (win32/package.sh).
add_custom_target(windows_packages
  COMMAND ${CMAKE_CURRENT_LIST_DIR}/package.sh ${PROJECT_BINARY_DIR}
  USES_TERMINAL VERBATIM)
