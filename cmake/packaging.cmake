# The Debian package (cpack -G DEB): both programs, the desktop entry, the icon and the sample
# tracks. dpkg-shlibdeps finds the libraries the programs link; the rest they need at run time is
# declared here: the Japanese fonts the window and the page are laid out for, Qt's platform
# plugins, and Qt's Japanese translation of its own texts (file dialog, command-line help).
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME qelvo)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "ＱＥＬＶＯ developers <qelvo@localhost>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Desktop companion of the ＱＥＬＶＯ GPS track logger")
set(CPACK_PACKAGE_DESCRIPTION
    "Receives a recorded track over an RS-232C serial port, saves it as a track file or GPX 1.1, \
reads such files back, draws the track and prints it on one page. qelvo-track does the same \
from the command line, with no display.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS
    "fonts-ipafont-gothic, fonts-noto-cjk, qt6-qpa-plugins, qt6-translations-l10n")
set(CPACK_STRIP_FILES ON)
include(CPack)
