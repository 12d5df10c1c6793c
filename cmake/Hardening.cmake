# The hardening Debian expects of a program (as dpkg-buildflags gives it to packages):
# position-independent executables, a read-only relocation table bound at start, stack
# protectors, and the checked variants of the C library's string and memory functions.

# PIE: the compiler's -fPIE and the linker's -pie, where the toolchain supports them.
include(CheckPIESupported)
check_pie_supported(LANGUAGES CXX)
set(CMAKE_POSITION_INDEPENDENT_CODE ON)

add_compile_options(-fstack-protector-strong -Wformat -Werror=format-security)
add_link_options(LINKER:-z,relro,-z,now)

# _FORTIFY_SOURCE works only with optimisation (at -O0 glibc warns it is ignored), so the
# builds with optimisation get it. The sanitizer build does not: AddressSanitizer checks the
# same calls itself, and does not intercept all of their checked variants.
if(NOT VL_SANITIZE)
  add_compile_options($<$<CONFIG:Release,RelWithDebInfo,MinSizeRel>:-D_FORTIFY_SOURCE=2>)
endif()
