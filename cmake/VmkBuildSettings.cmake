# Build settings of the app and of the sample content server. Each is a cache
# variable with a default that fits the sample content server; at run time an
# environment variable of the same name overrides it (BuildSettings in app/platform).
set(VMK_CONTENT_HOST "127.0.0.1:8443" CACHE STRING "Host and port of the content server")
set(VMK_CONTENT_CA_FILE "${CMAKE_BINARY_DIR}/sample-content/certs/ca.crt" CACHE STRING
    "Extra CA certificate trusted for the content server; empty for none")
set(VMK_SIGNING_CONSTANT "vmk-sample-k1" CACHE STRING "Request signing constant (13 characters)")
set(VMK_G_VALUE "vmk-sample-g-016" CACHE STRING "Shared request value g (16 characters)")
set(VMK_WEB_BASE_ADDRESS "https://web.vellumark.example" CACHE STRING "Base address of the web edition")
set(VMK_REPORT_ADDRESS "content@vellumark.example" CACHE STRING "Address that receives error reports")
set(VMK_ROLE_WORD_ADMIN "vmk-role-admin" CACHE STRING "Role word of administrators")
set(VMK_ROLE_WORD_TEAM "vmk-role-team" CACHE STRING "Role word of team members")
set(VMK_ROLE_WORD_USER "vmk-role-user" CACHE STRING "Role word of ordinary users")
set(VMK_APP_VERSION "2.5.1" CACHE STRING "Application version")
set(VMK_BUILD_NUMBER "4750" CACHE STRING "Application build number")
set(VMK_SQLITE_LIBRARY "libsqlite3-vmk.so" CACHE STRING
    "Name of the SQLite library shipped with the bundle; the system's libsqlite3.so.0 is the fallback")

string(LENGTH "${VMK_SIGNING_CONSTANT}" _vmk_len)
if(NOT _vmk_len EQUAL 13)
  message(FATAL_ERROR "VMK_SIGNING_CONSTANT must have 13 characters")
endif()
string(LENGTH "${VMK_G_VALUE}" _vmk_len)
if(NOT _vmk_len EQUAL 16)
  message(FATAL_ERROR "VMK_G_VALUE must have 16 characters")
endif()

configure_file(${CMAKE_CURRENT_LIST_DIR}/vmk_build_settings.h.in
               ${CMAKE_BINARY_DIR}/generated/vmk_build_settings.h @ONLY)
add_library(vmk_build_settings INTERFACE)
target_include_directories(vmk_build_settings INTERFACE ${CMAKE_BINARY_DIR}/generated)
