// @vitest-environment node
import { expect, test } from 'vitest';
import { serviceDomain, serviceDomainFrom } from '../serviceDomain';

test('the domain is the host name of the native built-in address', () => {
  expect(serviceDomainFrom('inline constexpr const char* default_base_url = "https://focus.example:8443/api";')).toBe('focus.example');
  expect(serviceDomain()).toBe(__SERVICE_DOMAIN__);
});

test('a header without the address fails the build', () => {
  expect(() => serviceDomainFrom('inline constexpr const char* base_url = "https://x.example";')).toThrow(/default_base_url/);
});
