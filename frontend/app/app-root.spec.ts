import { provideHttpClient } from '@angular/common/http';
import { TestBed } from '@angular/core/testing';
import { provideRouter } from '@angular/router';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';

import { AppRoot } from './app-root';
import { DesktopUpdater } from '../core/desktop-updater';
import { ThemeService } from '../core/theme/theme.service';

describe('AppRoot', () => {
  beforeEach(() => {
    vi.useFakeTimers();
    TestBed.configureTestingModule({ providers: [provideRouter([]), provideHttpClient()] });
  });

  afterEach(() => vi.useRealTimers());

  it('applies the theme at once and checks for an update once, 3 s later', () => {
    const init = vi.spyOn(TestBed.inject(ThemeService), 'init');
    const check = vi.spyOn(TestBed.inject(DesktopUpdater), 'checkOnStartup');

    TestBed.createComponent(AppRoot);

    expect(init).toHaveBeenCalledTimes(1);
    vi.advanceTimersByTime(2999);
    expect(check).not.toHaveBeenCalled();
    vi.advanceTimersByTime(1);
    expect(check).toHaveBeenCalledTimes(1);
    vi.advanceTimersByTime(60_000);
    expect(check).toHaveBeenCalledTimes(1);
  });
});
