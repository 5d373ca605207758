// Shows whether the page reaches Norvo through its bridge.
(function () {
  "use strict";
  var status = document.getElementById("status");
  if (!window.__NORVO__) {
    status.textContent = "The Norvo bridge is missing.";
    status.className = "failed";
    return;
  }
  window.__NORVO__.invoke("norvo_call", { cmd: "list_datasets", args: {} }).then(
    function (list) {
      status.textContent = "Connected to Norvo (" + window.__NORVO__.mode + "): " + list.length + " datasets.";
      status.className = "ok";
    },
    function (error) {
      status.textContent = "Error: " + error;
      status.className = "failed";
    }
  );
})();
