# Finds what the build needs and says, in one table at configure time, what it found and what
# is missing with the Debian package that brings it (scripts/install-deps.sh installs them all).
# A missing library stops the configure after the table; the DWG converter's packages are
# looked up at run time, so their absence is only reported.

find_package(PkgConfig REQUIRED)

set(_morvane_missing "")

# Reports one dependency: its name, whether it was found (with its version), its package.
function(_morvane_report what found version package)
    if(found)
        message(STATUS "  found    ${what} ${version}")
    else()
        message(STATUS "  MISSING  ${what}: apt-get install ${package}")
        set(_morvane_missing "${_morvane_missing} ${package}" PARENT_SCOPE)
    endif()
endfunction()

# pkg-config modules with their Debian package; the imported target is PkgConfig::PREFIX.
macro(_morvane_pkg prefix package)
    pkg_check_modules(${prefix} QUIET IMPORTED_TARGET GLOBAL ${ARGN})
    set(_modules ${ARGN})
    list(GET _modules 0 _first)
    set(_version "${${prefix}_VERSION}${${prefix}_${_first}_VERSION}")
    string(REPLACE ";" ", " _modules "${_modules}")
    _morvane_report("${_modules}" "${${prefix}_FOUND}" "${_version}" ${package})
endmacro()

message(STATUS "Morvane's dependencies:")
find_package(Qt6 QUIET COMPONENTS Core Widgets Test)
_morvane_report("Qt 6 (Widgets, Test)" "${Qt6_FOUND}" "${Qt6_VERSION}" qt6-base-dev)
_morvane_pkg(MORVANE_CAIRO libcairo2-dev cairo cairo-pdf)
_morvane_pkg(QPDF libqpdf-dev libqpdf)
_morvane_pkg(XLSXWRITER libxlsxwriter-dev xlsxwriter)
_morvane_pkg(FREEXL libfreexl-dev freexl)
_morvane_pkg(MORVANE_FONTS "libfreetype-dev libfontconfig-dev" freetype2 fontconfig)
find_package(GTest QUIET)
_morvane_report(GoogleTest "${GTest_FOUND}" "${GTest_VERSION}" "libgtest-dev libgmock-dev")

find_program(MORVANE_NODE node)
if(EXISTS ${CMAKE_SOURCE_DIR}/tools/dwg2dxf/node_modules/@mlightcad/libredwg-web/package.json)
    set(_converter_found TRUE)
else()
    set(_converter_found FALSE)
endif()
if(MORVANE_NODE AND _converter_found)
    message(STATUS "  found    the DWG converter's packages (tools/dwg2dxf/node_modules)")
else()
    message(STATUS "  MISSING  the DWG converter's packages: DWG drawings will not open until "
                   "scripts/install-deps.sh has run (nodejs, npm, then npm ci in tools/dwg2dxf)")
endif()

if(_morvane_missing)
    message(FATAL_ERROR "Missing packages:${_morvane_missing} (or run scripts/install-deps.sh)")
endif()
