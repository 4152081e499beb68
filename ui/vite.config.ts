import { defineConfig } from 'vite';
import { serviceDomain } from './serviceDomain.ts';

// The page is served from the executable under a strict content-security
// policy (script-src 'self'), so the build emits one module script, one style
// sheet and the font files, and nothing inline.
export default defineConfig({
  oxc: {
    jsx: { runtime: 'automatic', importSource: 'preact' },
  },
  define: {
    __SERVICE_DOMAIN__: JSON.stringify(serviceDomain()),
  },
  server: { host: '127.0.0.1', port: 5196, strictPort: true },
  build: {
    outDir: 'dist',
    emptyOutDir: true,
    modulePreload: { polyfill: false },
    assetsInlineLimit: 0,
  },
});
