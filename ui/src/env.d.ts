// Filled in when the page is built (vite.config.ts): the host name of the
// service's built-in address, shared with the native side.
declare const __SERVICE_DOMAIN__: string;
