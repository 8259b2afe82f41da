# The Debian package: `cpack -G DEB` in the build folder writes chitalka_<version>_<arch>.deb.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME chitalka)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "reader for an essay collection published on a disc")
set(CPACK_PACKAGE_DESCRIPTION
    "Chitalka shows an essay collection that ships on a disc: the topic
tree, the essays with their pictures and links, favorites, full-text
search, printing and print preview. The disc itself describes the
reader's windows, controls, menus and hot keys, in structure files
inside its interface.dat archive.

The package includes a demo disc, which the reader opens when started
without one, and chitalka-disc, the disc author's tool to pack, check
and search a disc's archive.")
set(CHITALKA_MAINTAINER "Chitalka developers <chitalka@example.org>"
    CACHE STRING "The Maintainer field of the Debian package")
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${CHITALKA_MAINTAINER}")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
# The programs without their debugging information, compressed as Debian's own packages are.
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_COMPRESSION_TYPE xz)
set(CPACK_DEBIAN_PACKAGE_SECTION text)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# Libraries the programs (and the movie module, a shared object too) link come from
# dpkg-shlibdeps; what Qt and GStreamer load at run time it cannot see: the SVG icon and image
# plug-ins (libqt6svg6) and the GStreamer elements the media player plays the disc's sound and
# video with (wavparse, the audio sink, Vorbis, WebM in base and good). Qt's GStreamer back end
# itself is in libqt6multimedia6, which shlibdeps finds.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libqt6svg6, gstreamer1.0-plugins-base, gstreamer1.0-plugins-good")
# H.264 and AAC (MP4 discs) need libav's decoders. Only a Suggests: as a Recommends it would pull
# in close to 100 MB that the demo disc (Vorbis, WebM) never uses.
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "gstreamer1.0-libav")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_PACKAGE_DIRECTORY ${PROJECT_BINARY_DIR})
set(CPACK_POST_BUILD_SCRIPTS ${CMAKE_CURRENT_LIST_DIR}/RemoveStaging.cmake)
include(CPack)
