// The page's way to Norvo: window.__NORVO__ (see app/BRIDGE.md).
(function () {
  "use strict";
  if (window.__NORVO__) return;
  var settings = __NORVO_SETTINGS__;

  function invoke(command, args) {
    var body = JSON.stringify(args === undefined ? {} : args);
    return fetch("/ipc/" + encodeURIComponent(command), {
      method: "POST",
      headers: { "Content-Type": "application/json" },
      body: body,
      credentials: "same-origin",
      cache: "no-store"
    }).then(
      function (response) {
        return response.json().then(
          function (reply) {
            if (reply && reply.ok === true) return reply.data === undefined ? null : reply.data;
            throw String(reply && reply.error !== undefined ? reply.error : "Norvo answered HTTP " + response.status);
          },
          function () {
            throw "Norvo answered HTTP " + response.status;
          }
        );
      },
      function (error) {
        throw "Cannot reach Norvo: " + (error && error.message ? error.message : String(error));
      }
    );
  }

  var source = null;
  var handlers = {};

  function dispatch(name, data) {
    var payload = null;
    try {
      payload = JSON.parse(data);
    } catch (e) {
      return;
    }
    var list = (handlers[name] || []).slice();
    for (var i = 0; i < list.length; i++) {
      try {
        list[i](payload);
      } catch (e) {
        setTimeout(function () { throw e; });
      }
    }
  }

  function listen(name, handler) {
    if (!source) source = new EventSource("/events");
    if (!handlers[name]) {
      handlers[name] = [];
      source.addEventListener(name, function (event) { dispatch(name, event.data); });
    }
    handlers[name].push(handler);
    return function unlisten() {
      var list = handlers[name] || [];
      var at = list.indexOf(handler);
      if (at >= 0) list.splice(at, 1);
    };
  }

  var bridge = {
    version: settings.version,
    mode: settings.mode,
    dialogs: settings.dialogs,
    invoke: invoke,
    listen: listen
  };
  Object.freeze(bridge);
  Object.defineProperty(window, "__NORVO__", { value: bridge, writable: false, configurable: false });
})();
