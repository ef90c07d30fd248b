# Sourced by scripts/package.sh (and by hand to build a benchmark the way the package is built): sets
# FIVEKEYS_CXXFLAGS, FIVEKEYS_CFLAGS and FIVEKEYS_LDFLAGS to Debian's compiler and linker flags from
# dpkg-buildflags with every hardening feature on: fortified library calls, stack protector, read-only
# relocations bound at start (relro, bindnow) and PIE. CMake reads no CPPFLAGS, so the preprocessor's
# flags go in with the compiler's.
# dpkg-buildflags maps the current folder to "." in the debugging data: source this from the source root.
FIVEKEYS_CXXFLAGS="$(DEB_BUILD_MAINT_OPTIONS=hardening=+all dpkg-buildflags --get CPPFLAGS) $(
  DEB_BUILD_MAINT_OPTIONS=hardening=+all dpkg-buildflags --get CXXFLAGS)"
# The Wayland protocols' code that wayland-scanner writes is C.
FIVEKEYS_CFLAGS="$(DEB_BUILD_MAINT_OPTIONS=hardening=+all dpkg-buildflags --get CPPFLAGS) $(
  DEB_BUILD_MAINT_OPTIONS=hardening=+all dpkg-buildflags --get CFLAGS)"
FIVEKEYS_LDFLAGS="$(DEB_BUILD_MAINT_OPTIONS=hardening=+all dpkg-buildflags --get LDFLAGS)"
