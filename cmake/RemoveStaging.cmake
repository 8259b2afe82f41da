# Run by cpack once the package is written: the staged install tree goes. The build folder is the
# demo disc's folder as well, and the staged copies (a web page among them) are no part of it.
if(CPACK_TEMPORARY_DIRECTORY MATCHES "/_CPack_Packages/")
    file(REMOVE_RECURSE "${CPACK_TEMPORARY_DIRECTORY}")
endif()
