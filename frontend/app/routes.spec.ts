import type { Route } from '@angular/router';
import { describe, expect, it } from 'vitest';

import { HELP_CATALOGUE } from '../frame/help/help-catalogue';
import { routes } from './routes';

function routePaths(list: readonly Route[], prefix = ''): string[] {
  return list.flatMap((route) => {
    const path = route.path ? `${prefix}/${route.path}` : prefix;
    return [path, ...routePaths(route.children ?? [], path)];
  });
}

describe('routes', () => {
  it('hold every screen that a help capsule names', () => {
    const paths = new Set(routePaths(routes));
    const screens = HELP_CATALOGUE.flatMap((entry) => entry.screens).filter((screen) => screen !== '*');
    expect(screens.filter((screen) => !paths.has(screen))).toEqual([]);
  });
});
