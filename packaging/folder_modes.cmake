# Run by CPack once it has installed into its staging folder: CMake makes the folders there under
# the builder's umask, so a private one (077) would ship private folders. Files get their modes
# from the install rules already.
file(GLOB_RECURSE kovra_staged LIST_DIRECTORIES true "${CPACK_TEMPORARY_DIRECTORY}/*")
foreach(path IN LISTS kovra_staged)
  if(IS_DIRECTORY "${path}" AND NOT IS_SYMLINK "${path}")
    file(CHMOD "${path}" PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE
         WORLD_READ WORLD_EXECUTE)
  endif()
endforeach()
