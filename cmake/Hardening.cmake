# The hardening a Debian package is built with (dpkg-buildflags, hardening=+all), in
# every build of the project's own: fortified C library calls, a stack protector, a
# position-independent executable, and relocations made read-only and bound at start.
# A packager who brings these flags in CXXFLAGS and LDFLAGS may turn this off with
# -DCALLBAR_HARDENING=OFF; nothing else depends on it.
if(NOT CALLBAR_HARDENING)
  return()
endif()

include(CheckPIESupported)
check_pie_supported(LANGUAGES CXX)
set(CMAKE_POSITION_INDEPENDENT_CODE ON)

add_compile_options(-fstack-protector-strong)

# Fortification needs the optimizer: a build without it (Debug) would only be warned
# that it has none. The sanitizers check the same calls better themselves. A level
# that the compiler or CXXFLAGS set already is replaced, so that it is set only once.
# A target that stands in for C library calls itself sets CALLBAR_NO_FORTIFY.
if(NOT CALLBAR_SANITIZE)
  set(CALLBAR_FORTIFY
      "$<AND:$<NOT:$<CONFIG:Debug>>,$<NOT:$<BOOL:$<TARGET_PROPERTY:CALLBAR_NO_FORTIFY>>>>")
  add_compile_options("$<${CALLBAR_FORTIFY}:-U_FORTIFY_SOURCE;-D_FORTIFY_SOURCE=2>")
endif()

add_link_options(LINKER:-z,relro LINKER:-z,now)
