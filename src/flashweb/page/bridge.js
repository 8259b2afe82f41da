// The page side of the reader's movie player. The reader calls window.chitalka.* (runJavaScript:
// begin, part... and load for a movie; play, stop, gotoFrame, setLoop, state; clear)
// and hears back through the web channel's "bridge" object: pageReady(), loaded(serial, frames,
// canSeek), failed(serial, reason), fsCommand(command, arguments), fsCommandDropped(serial,
// commandChars, argumentChars) and emulatorStopped(serial). A load's serial lets the reader
// ignore what a replaced movie still reports; the reader numbers its loads.
//
// What a movie may do here: draw, play, and send FSCommands of a command's size. The emulator
// gives a movie FSCommands, and the host movie its frame controls, only with script access on;
// with it, the emulator would also run a movie's ExternalInterface.call as script in this page,
// which the page's content security policy (player.html) stops: no code is made from strings.
(function () {
    "use strict";

    const config = {
        polyfills: false,
        autoplay: "on",
        unmuteOverlay: "hidden",
        splashScreen: false,
        contextMenu: "off",
        letterbox: "on",
        warnOnUnsupportedContent: false,
        showSwfDownload: false,
        // FSCommands and the host's frame controls; ExternalInterface.call fails (see above).
        allowScriptAccess: true,
        openUrlMode: "deny",
        logLevel: "error",
    };
    window.RufflePlayer = window.RufflePlayer || {};
    window.RufflePlayer.config = config;

    // The emulator's screens over the movie: its error screen carries its own branding and links,
    // the others ask for clicks the reader does not want. The reader shows its own message.
    const hiddenParts = "#panic, #message-overlay, #play-button, #splash-screen, #unmute-overlay," +
        " #context-menu-overlay, #save-manager, #volume-controls-modal, #video-modal," +
        " #hardware-acceleration-modal, #clipboard-modal { display: none !important; }";
    // How long a movie loaded into the host may take before it counts as failed.
    const levelLoadLimitMs = 15000;

    let bridge = null;
    let player = null;
    let playerApi = null; // the emulator's API of the player, taken before the movie runs
    let serial = 0;
    let hosted = false;
    let failedSerial = -1;
    // Loop on or off, given to each movie once it has arrived in the host.
    let looping = false;

    function fail(forSerial, reason) {
        if (forSerial !== serial || failedSerial === forSerial) return;
        failedSerial = forSerial;
        if (bridge) bridge.failed(forSerial, String(reason));
    }

    // The movie's bytes arrive in parts before its load.
    let parts = [];
    let partsSerial = -1;

    function joinParts(forSerial) {
        const chunks = partsSerial === forSerial ? parts : [];
        parts = [];
        let size = 0;
        for (const chunk of chunks) size += chunk.length;
        const bytes = new Uint8Array(size);
        let at = 0;
        for (const chunk of chunks) {
            bytes.set(chunk, at);
            at += chunk.length;
        }
        return bytes;
    }

    function decode(base64) {
        const text = atob(base64);
        const bytes = new Uint8Array(text.length);
        for (let i = 0; i < text.length; ++i) bytes[i] = text.charCodeAt(i);
        return bytes;
    }

    // The emulator draws an error screen into its shadow root when it gives up on a movie.
    function watchForPanic(element, forSerial) {
        const root = element.shadowRoot;
        if (!root) return;
        const style = document.createElement("style");
        style.textContent = hiddenParts;
        root.appendChild(style);
        const check = function () {
            if (root.querySelector("#panic"))
                fail(forSerial, "эмулятор не смог его показать (повреждён или не поддерживается)");
            const overlay = root.querySelector("#message-overlay");
            if (overlay && !overlay.classList.contains("hidden") && overlay.childElementCount > 0)
                fail(forSerial, "эмулятор не смог его загрузить");
        };
        new MutationObserver(check).observe(root, { childList: true, subtree: true,
            attributes: true, attributeFilter: ["class"] });
    }

    // A hidden page does not run the movie, so only visible time counts against the limit.
    function waitForLevel(element, forSerial) {
        let waited = 0;
        let last = Date.now();
        const poll = function () {
            const now = Date.now();
            if (document.visibilityState === "visible") waited += now - last;
            last = now;
            if (forSerial !== serial) return;
            let ready = false;
            try {
                ready = element.chLoaded && element.chLoaded() === true;
            } catch (e) {
                ready = false; // the host is not answering yet
            }
            if (ready) {
                let total = 0;
                try {
                    element.chLoop(looping);
                    total = element.chTotal();
                } catch (e) {
                    total = 0;
                }
                if (bridge) bridge.loaded(forSerial, total, true);
            } else if (waited > levelLoadLimitMs) {
                fail(forSerial, "ролик не загрузился");
            } else {
                setTimeout(poll, 50);
            }
        };
        poll();
    }

    // Removes the movie shown, which then neither runs nor sends anything.
    function unload() {
        clearTimeout(restTimer);
        restTimer = 0;
        // A movie's ExternalInterface callbacks become methods of the player element and may
        // shadow its own: the element's methods are taken from the DOM, not from it.
        if (player) {
            try {
                Element.prototype.remove.call(player);
            } catch (e) { /* already gone */ }
        }
        player = null;
        playerApi = null;
        hosted = false;
    }

    function load(args) {
        serial = args.serial;
        const forSerial = serial;
        unload();
        const stage = document.getElementById("stage");
        document.body.style.background = args.background;
        hosted = !!args.host;
        const element = window.RufflePlayer.newest().createPlayer();
        player = element;
        stage.appendChild(element);
        watchForPanic(element, forSerial);
        const api = element.ruffle();
        playerApi = api;
        // Megabytes of FSCommand would hold up the page, the channel and the reader; a command
        // longer than a command can be is dropped here, and the reader hears of the first.
        const maxCommand = args.maxCommandChars;
        const maxArguments = args.maxArgumentChars;
        let toldDropped = false;
        api.addFSCommandHandler(function (command, parameters) {
            if (forSerial !== serial || !bridge) return;
            const name = String(command);
            const text = parameters == null ? "" : String(parameters);
            if (name.length > maxCommand || text.length > maxArguments) {
                if (!toldDropped) bridge.fsCommandDropped(forSerial, name.length, text.length);
                toldDropped = true;
                return;
            }
            bridge.fsCommand(name, text);
        });
        element.addEventListener("loadedmetadata", function () {
            if (forSerial !== serial) return;
            if (hosted) {
                waitForLevel(element, forSerial);
            } else {
                const data = api.metadata || {};
                if (bridge) bridge.loaded(forSerial, data.numFrames || 0, false);
            }
        });
        const movie = joinParts(forSerial);
        const options = Object.assign({}, config, {
            swfFileName: args.name,
            backgroundColor: args.background,
        });
        if (hosted) {
            const url = URL.createObjectURL(
                new Blob([movie], { type: "application/x-shockwave-flash" }));
            options.data = decode(args.host);
            options.parameters = { movie: url };
        } else {
            options.data = movie;
        }
        try {
            Promise.resolve(api.load(options)).catch(function (e) {
                fail(forSerial, "эмулятор не загрузил его: " + e);
            });
        } catch (e) {
            fail(forSerial, "эмулятор не загрузил его: " + e);
        }
    }

    function call(name, argument) {
        if (!player || !hosted) return undefined;
        try {
            return argument === undefined ? player[name]() : player[name](argument);
        } catch (e) {
            return undefined; // the host is busy or gone; the next poll tells
        }
    }

    // A stopped movie in the host still costs the emulator a full redraw every frame, so the
    // emulator itself rests shortly after a stop, once the frame shown is drawn; it wakes for a
    // go-to-frame and rests again. The host still answers while it rests.
    const restDelayMs = 300;
    let restTimer = 0;

    function wake() {
        clearTimeout(restTimer);
        restTimer = 0;
        if (playerApi) playerApi.resume();
    }

    function restSoon() {
        clearTimeout(restTimer);
        const resting = player;
        restTimer = setTimeout(function () {
            restTimer = 0;
            if (player === resting && playerApi && call("chPlaying") === false)
                playerApi.suspend();
        }, restDelayMs);
    }

    window.chitalka = {
        begin: function (forSerial) {
            parts = [];
            partsSerial = forSerial;
        },
        part: function (forSerial, base64) {
            if (forSerial === partsSerial) parts.push(decode(base64));
        },
        load: load,
        // No movie: the one that could not be shown goes, and the reader says why over the page.
        clear: function () {
            serial = -1;
            unload();
            document.body.style.background = "";
        },
        play: function () {
            wake();
            call("chPlay");
        },
        stop: function () {
            if (hosted) {
                call("chStop");
                restSoon();
            } else if (playerApi) {
                playerApi.suspend();
            }
        },
        gotoFrame: function (frame) {
            if (!hosted) return;
            const stopped = call("chPlaying") === false;
            wake();
            call("chGoto", frame);
            if (stopped) restSoon();
        },
        setLoop: function (loop) {
            looping = loop;
            call("chLoop", loop);
        },
        // [current frame, playing]; the frame is -1 where it cannot be known.
        state: function () {
            if (!player || !playerApi) return [-1, false];
            if (!hosted) return [-1, !playerApi.suspended];
            const frame = call("chCurrent");
            const playing = call("chPlaying");
            if (typeof frame !== "number") return null;
            return [frame, playing === true];
        },
    };

    document.addEventListener("contextmenu", function (event) {
        event.preventDefault();
    });

    // The emulator's WebAssembly traps when a movie has used up the memory the page allows it
    // (or the emulator fails inside); from then on it answers nothing, in this page, for any
    // movie. The reader fails the movie and opens the page afresh. The page's error event does
    // not say what failed in a script of a file (it is "Script error."), so the emulator's
    // frames, where a movie's actions run, are watched themselves.
    let stopped = false;
    function watchTrap(error) {
        if (stopped || !(error instanceof WebAssembly.RuntimeError)) return;
        stopped = true;
        if (bridge) bridge.emulatorStopped(serial);
    }
    const nextFrame = window.requestAnimationFrame.bind(window);
    window.requestAnimationFrame = function (callback) {
        return nextFrame(function (time) {
            try {
                return callback(time);
            } catch (e) {
                watchTrap(e);
                throw e;
            }
        });
    };
    window.addEventListener("unhandledrejection", function (event) {
        watchTrap(event.reason);
    });

    new QWebChannel(qt.webChannelTransport, function (channel) {
        bridge = channel.objects.bridge;
        bridge.pageReady();
    });
})();
