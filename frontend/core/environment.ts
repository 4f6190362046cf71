import { apiBaseUrl, helpAudioBaseUrl } from '../../build-settings.json';

// Callers append paths that start with "/", so a trailing slash in the
// settings file would produce "//" in every request address.
function withoutTrailingSlash(url: string): string {
  return url.replace(/\/+$/, '');
}

export const environment = {
  apiBaseUrl: withoutTrailingSlash(apiBaseUrl),
  helpAudioBaseUrl: withoutTrailingSlash(helpAudioBaseUrl),
} as const;
