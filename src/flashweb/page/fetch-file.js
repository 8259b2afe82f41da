// Injected before the page's own scripts. The emulator fetch()es its WebAssembly and core scripts
// beside itself, but this web engine's fetch() refuses file:// URLs; XMLHttpRequest reads them
// (still through the reader's request filter), so those requests take that way. Other schemes
// keep the engine's own fetch().
(function () {
    "use strict";
    const engineFetch = window.fetch.bind(window);
    function urlOf(input) {
        if (typeof input === "string") return input;
        if (input instanceof URL) return input.href;
        return input && input.url ? input.url : String(input);
    }
    window.fetch = function (input, init) {
        let url;
        try {
            url = new URL(urlOf(input), document.baseURI);
        } catch (e) {
            return engineFetch(input, init);
        }
        if (url.protocol !== "file:") return engineFetch(input, init);
        return new Promise(function (resolve, reject) {
            const request = new XMLHttpRequest();
            request.open("GET", url.href);
            request.responseType = "arraybuffer";
            request.onload = function () {
                const type = url.pathname.endsWith(".wasm") ? "application/wasm"
                    : url.pathname.endsWith(".js") ? "text/javascript" : "application/octet-stream";
                resolve(new Response(request.response,
                    { status: 200, statusText: "OK", headers: { "Content-Type": type } }));
            };
            request.onerror = function () {
                reject(new TypeError("Failed to fetch " + url.href));
            };
            request.send();
        });
    };
})();
