import { readFileSync } from 'node:fs';
import { fileURLToPath } from 'node:url';

// The native side keeps the service's built-in address in one place, the
// header below; the page shows that address's host name as the web site's
// domain, read here when the page is built.
const CONFIG_HEADER = fileURLToPath(new URL('../src/lib/config.h', import.meta.url));

export function serviceDomainFrom(header: string): string {
  const found = /\bdefault_base_url\s*=\s*"([^"]+)"/.exec(header);
  if (!found) throw new Error(`${CONFIG_HEADER} declares no default_base_url`);
  return new URL(found[1]).hostname;
}

export function serviceDomain(): string {
  return serviceDomainFrom(readFileSync(CONFIG_HEADER, 'utf8'));
}
