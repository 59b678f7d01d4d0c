# Settings fixed for each build. Every value defaults to empty (or a safe
# non-production value) and is given on the cmake command line or through
# the environment; no key or URL is written into the code.
set(FERROLYN_SETTINGS
  FERROLYN_CLIENT_ID=ferrolyn
  FERROLYN_ENVIRONMENT=development
  FERROLYN_BACKEND_URL=
  FERROLYN_BACKEND_ANON_KEY=
  FERROLYN_SANDBOX_BACKEND_URL=
  FERROLYN_SANDBOX_BACKEND_ANON_KEY=
  FERROLYN_WEB_ORIGIN=
  FERROLYN_REGION=us-east-1
  FERROLYN_UPDATE_FEED_URL=
  FERROLYN_PATCH_NOTES_URL=
  FERROLYN_INSTALLER_SIGNER=
  FERROLYN_INSTALLER_SIGNER_PINS=
  FERROLYN_RAYGUN_KEY=
  FERROLYN_RAYGUN_ENDPOINT=https://api.raygun.com/entries
  FERROLYN_BUILD_NUMBER=
  FERROLYN_BEAMS_INSTANCE_ID=
  FERROLYN_LEGACY_INSTALL_FOLDERS=
  FERROLYN_LEGACY_APP_SIGNER=
  FERROLYN_LEGACY_APP_SIGNER_PINS=
  FERROLYN_ZDX_TERMS_URL=
  FERROLYN_KESTROM_TERMS_URL=
)

set(_ferrolyn_settings_body "")
foreach(entry IN LISTS FERROLYN_SETTINGS)
  string(FIND "${entry}" "=" eq)
  string(SUBSTRING "${entry}" 0 ${eq} name)
  math(EXPR valstart "${eq} + 1")
  string(SUBSTRING "${entry}" ${valstart} -1 default)
  if(DEFINED ${name})
    set(value "${${name}}")
  elseif(DEFINED ENV{${name}})
    set(value "$ENV{${name}}")
  else()
    set(value "${default}")
  endif()
  string(REPLACE "\\" "\\\\" value "${value}")
  string(REPLACE "\"" "\\\"" value "${value}")
  string(TOLOWER "${name}" lname)
  string(REPLACE "ferrolyn_" "" lname "${lname}")
  string(APPEND _ferrolyn_settings_body "inline constexpr const char* ${lname} = \"${value}\";\n")
endforeach()

set(FERROLYN_GENERATED_DIR ${CMAKE_BINARY_DIR}/generated)
file(CONFIGURE OUTPUT ${FERROLYN_GENERATED_DIR}/build_settings_values.h CONTENT
"// Generated at configure time from cmake/FerrolynBuildSettings.cmake.
#pragma once
namespace ferrolyn::build_values {
${_ferrolyn_settings_body}inline constexpr const char* version = \"${PROJECT_VERSION}\";
}
")
