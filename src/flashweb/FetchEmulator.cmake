# Fetches the pinned Flash emulator with npm ci and copies what the player page loads into the
# assets folder: the loader, its core scripts, both WebAssembly builds and the licences.
# Run by the build with -DNPM= -DSOURCE= -DWORK= -DASSETS= -DSTAMP=.
if(NOT NPM)
    message(FATAL_ERROR "npm is needed to fetch the Flash emulator (@ruffle-rs/ruffle 0.6.0) "
        "but was not found: install it (scripts/deps.sh) and build again.")
endif()
file(MAKE_DIRECTORY "${WORK}")
file(COPY "${SOURCE}/package.json" "${SOURCE}/package-lock.json" DESTINATION "${WORK}")
execute_process(
    COMMAND "${NPM}" ci --no-audit --no-fund --ignore-scripts --loglevel=error
    WORKING_DIRECTORY "${WORK}"
    RESULT_VARIABLE result
    OUTPUT_VARIABLE output
    ERROR_VARIABLE output)
if(NOT result EQUAL 0)
    message(FATAL_ERROR "npm ci could not fetch the Flash emulator (@ruffle-rs/ruffle 0.6.0); "
        "it needs the npm registry (network or a configured mirror):\n${output}")
endif()
set(package "${WORK}/node_modules/@ruffle-rs/ruffle")
file(GLOB scripts "${package}/ruffle.js" "${package}/core.ruffle.*.js")
file(GLOB modules "${package}/*.wasm")
file(GLOB licences "${package}/LICENSE*")
if(NOT EXISTS "${package}/ruffle.js" OR NOT modules)
    message(FATAL_ERROR "The Flash emulator package in ${package} lacks ruffle.js or its .wasm")
endif()
# Files of an earlier version carry other hashes in their names.
file(GLOB stale "${ASSETS}/core.ruffle.*.js" "${ASSETS}/*.wasm")
if(stale)
    file(REMOVE ${stale})
endif()
file(COPY ${scripts} ${modules} ${licences} DESTINATION "${ASSETS}")
file(TOUCH "${STAMP}")
