import { defineConfig, mergeConfig } from 'vitest/config';
import viteConfig from './vite.config.ts';

// The time and date texts depend on the local time zone and locale; the test
// workers inherit a fixed pair (with clock changes in March and October).
process.env.TZ = 'Europe/Berlin';
process.env.LC_ALL = 'en_US.UTF-8';

export default mergeConfig(
  viteConfig,
  defineConfig({
    test: {
      environment: 'jsdom',
      include: ['tests/**/*.test.{ts,tsx}'],
    },
  }),
);
