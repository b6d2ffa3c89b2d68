# What `cmake --install` gives. The installed tree may be moved, as into a sysroot.
include(CMakePackageConfigHelpers)
include(GNUInstallDirs)

# The public headers include the platform's.
install(DIRECTORY include/ platform/include/ TYPE INCLUDE)
install(TARGETS tvmedia tvplatform EXPORT tvmedia INCLUDES DESTINATION "${CMAKE_INSTALL_INCLUDEDIR}")

if(TVMEDIA_PLATFORM_LIBRARIES)
    # As for target_link_libraries, an entry is a path, a flag or a plain name. The installed files name a
    # library by its name alone, as linker flags (a plain name there would be taken for a target), since the
    # tree may move, and the set's libraries with it: a consumer's linker finds them where the sysroot keeps
    # its libraries, or through -L.
    list(TRANSFORM TVMEDIA_PLATFORM_LIBRARIES REPLACE "^/(.*/)?lib([^/]+)\\.so$" "-l\\2" OUTPUT_VARIABLE installed)
    list(TRANSFORM installed REPLACE "^/(.*/)?" "-l:")
    list(TRANSFORM installed PREPEND -l REGEX "^[^-]")
    target_link_libraries(tvplatform INTERFACE "$<INSTALL_INTERFACE:${installed}>")
    list(JOIN installed " " pc_platform_libraries)
else()
    install(DIRECTORY platform/desktop/include/ TYPE INCLUDE)
    set_property(TARGET tvmedia APPEND PROPERTY INSTALL_RPATH "$ORIGIN") # where libtvplatform.so is
    set(pc_platform_libraries -ltvplatform)
endif()

set(package_folder "${CMAKE_INSTALL_LIBDIR}/cmake/tvmedia")
install(EXPORT tvmedia NAMESPACE tvmedia:: FILE tvmediaConfig.cmake DESTINATION "${package_folder}")
write_basic_package_version_file(tvmediaConfigVersion.cmake COMPATIBILITY SameMajorVersion)
install(FILES "${PROJECT_BINARY_DIR}/tvmediaConfigVersion.cmake" DESTINATION "${package_folder}")

file(RELATIVE_PATH pc_prefix "${CMAKE_INSTALL_FULL_LIBDIR}/pkgconfig" "${CMAKE_INSTALL_PREFIX}")
string(REGEX REPLACE "/$" "" pc_prefix "${pc_prefix}")
file(RELATIVE_PATH pc_libdir "${CMAKE_INSTALL_PREFIX}" "${CMAKE_INSTALL_FULL_LIBDIR}")
file(RELATIVE_PATH pc_includedir "${CMAKE_INSTALL_PREFIX}" "${CMAKE_INSTALL_FULL_INCLUDEDIR}")
configure_file(cmake/tvmedia.pc.in tvmedia.pc @ONLY)
install(FILES "${PROJECT_BINARY_DIR}/tvmedia.pc" DESTINATION "${CMAKE_INSTALL_LIBDIR}/pkgconfig")
