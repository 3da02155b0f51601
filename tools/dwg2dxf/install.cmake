# Copies the converter from SOURCE into TARGET (see CMakeLists.txt).
file(COPY ${SOURCE}/dwg2dxf.mjs ${SOURCE}/package.json ${SOURCE}/package-lock.json
     DESTINATION ${TARGET})
if(EXISTS ${SOURCE}/node_modules)
    file(COPY ${SOURCE}/node_modules DESTINATION ${TARGET})
else()
    message(STATUS "tools/dwg2dxf/node_modules is missing: run scripts/install-deps.sh to read DWG drawings")
endif()
