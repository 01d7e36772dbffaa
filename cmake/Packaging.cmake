# `cpack` in the build folder makes railgrab_<version>_amd64.deb with both programs and their
# desktop integration. Dependencies on shared libraries are computed by dpkg-shlibdeps; the
# rest are what the programs start or load by name.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME railgrab)
set(CPACK_PACKAGE_VENDOR "railgrab developers")
set(CPACK_PACKAGE_CONTACT "railgrab developers <maintainers@railgrab.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "buy Tiellen train tickets the moment seats come back")
set(CPACK_PACKAGE_DESCRIPTION
    "railgrab logs in to the Tiellen ticketing service, queries trains and remaining tickets\n\
and runs grab tasks that order the moment a wanted seat class has tickets. The package\n\
also holds railgrab-sim, a simulated ticketing service to try the program with.")
set(CPACK_PACKAGE_HOMEPAGE_URL "https://railgrab.org")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION net)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# railgrab-sim starts tinyproxy; the window's Chinese texts need a CJK font; Qt finds its
# platform plugins at run time.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "tinyproxy, fonts-noto-cjk, qt6-qpa-plugins")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "qt6-translations-l10n")
include(CPack)
