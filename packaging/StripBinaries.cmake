# Run by CPack on the staged files: strips the executables as Debian's own packaging does, with
# the compiler's comment and the notes removed too (the build ID stays).
file(GLOB binaries "${CPACK_TEMPORARY_INSTALL_DIRECTORY}${CPACK_PACKAGING_INSTALL_PREFIX}/bin/*")
if(NOT binaries)
    message(FATAL_ERROR "no executables staged under ${CPACK_TEMPORARY_INSTALL_DIRECTORY}")
endif()
foreach(binary IN LISTS binaries)
    execute_process(COMMAND ${CPACK_VEXO_STRIP} --remove-section=.comment --remove-section=.note
                            ${binary}
                    COMMAND_ERROR_IS_FATAL ANY)
endforeach()
