// The page's side of the command bridge, injected by the shell at document
// start. Calls go to native as {token, id, name, args} over the "zevra"
// message handler; answers and events come back through deliver(). The token
// names this page load, so answers meant for an earlier load are ignored.
(() => {
  const channel = window.webkit.messageHandlers.zevra;
  const token = `${Date.now()}-${Math.random()}`;
  const pending = new Map();
  const listeners = new Map();
  let nextId = 1;

  const invoke = (name, args) =>
    new Promise((resolve, reject) => {
      const id = nextId++;
      pending.set(id, { resolve, reject });
      channel.postMessage(JSON.stringify({ token, id, name, args: args ?? {} }));
    });

  const listen = (event, handler) => {
    if (!listeners.has(event)) listeners.set(event, new Set());
    const entry = (payload) => handler(payload);
    listeners.get(event).add(entry);
    return () => listeners.get(event).delete(entry);
  };

  const deliver = (message) => {
    if ('event' in message) {
      for (const handler of [...(listeners.get(message.event) ?? [])]) {
        try {
          handler(message.payload);
        } catch (error) {
          console.error(error);
        }
      }
      return;
    }
    if (message.token !== token) return;
    const call = pending.get(message.id);
    if (!call) return;
    pending.delete(message.id);
    if (message.ok) call.resolve(message.value);
    else call.reject(message.error);
  };

  Object.defineProperty(window, '__ZEVRA_BRIDGE__', {
    value: Object.freeze({ invoke, listen }),
  });
  Object.defineProperty(window, '__ZEVRA_NATIVE__', {
    value: Object.freeze({ deliver }),
  });

  // A primary-button press on a drag region moves the window.
  window.addEventListener(
    'mousedown',
    (event) => {
      if (event.button !== 0) return;
      if (!(event.target instanceof Element) || !event.target.closest('[data-drag-region]')) return;
      event.preventDefault();
      channel.postMessage(JSON.stringify({ token, drag: true }));
    },
    true,
  );
})();
