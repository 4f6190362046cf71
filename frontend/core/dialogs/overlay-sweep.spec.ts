import { provideHttpClient } from '@angular/common/http';
import { provideHttpClientTesting } from '@angular/common/http/testing';
import { Component, viewChild } from '@angular/core';
import { TestBed } from '@angular/core/testing';
import { MatDialog } from '@angular/material/dialog';
import { MatMenuModule, MatMenuTrigger } from '@angular/material/menu';
import { MatSnackBar } from '@angular/material/snack-bar';
import { provideNoopAnimations } from '@angular/platform-browser/animations';
import { afterEach, beforeEach, describe, expect, it } from 'vitest';

import { ACCESS_TOKEN_KEY, AuthService, REFRESH_TOKEN_KEY, USER_KEY } from '../session/auth.service';
import { OverlaySweep, SessionMenu } from './overlay-sweep';

@Component({ template: '<p>Nouveau patient: Awa Diop</p>' })
class PatientDialog {}

@Component({
  imports: [MatMenuModule, SessionMenu],
  template: `
    <button type="button" [matMenuTriggerFor]="menu">Compte</button>
    <mat-menu #menu="matMenu"><button mat-menu-item type="button">Ma photo</button></mat-menu>
  `,
})
class Header {
  readonly trigger = viewChild.required(MatMenuTrigger);
}

describe('OverlaySweep', () => {
  beforeEach(() => {
    localStorage.setItem(ACCESS_TOKEN_KEY, 'access-1');
    localStorage.setItem(REFRESH_TOKEN_KEY, 'refresh-1');
    localStorage.setItem(USER_KEY, JSON.stringify({ id: 3, roles: ['secretary'] }));
    TestBed.configureTestingModule({ providers: [provideNoopAnimations(), provideHttpClient(), provideHttpClientTesting()] });
    TestBed.inject(OverlaySweep);
  });

  afterEach(() => localStorage.clear());

  it.each([
    { label: 'signs out here', end: () => TestBed.inject(AuthService).logout() },
    {
      label: 'is signed out by another window',
      end: () =>
        window.dispatchEvent(new StorageEvent('storage', { key: ACCESS_TOKEN_KEY, newValue: null, storageArea: localStorage })),
    },
  ])('closes every dialog, open menu and snack bar when the user $label', async ({ end }) => {
    const header = TestBed.createComponent(Header);
    header.detectChanges();
    header.componentInstance.trigger().openMenu();
    const dialog = TestBed.inject(MatDialog);
    dialog.open(PatientDialog);
    dialog.open(PatientDialog);
    let noticeGone = false;
    TestBed.inject(MatSnackBar).open('Patient enregistré.').afterDismissed().subscribe(() => (noticeGone = true));
    await header.whenStable();
    expect([dialog.openDialogs.length, header.componentInstance.trigger().menuOpen]).toEqual([2, true]);

    end();
    await header.whenStable();

    expect(dialog.openDialogs.length).toBe(0);
    expect(header.componentInstance.trigger().menuOpen).toBe(false);
    expect(noticeGone).toBe(true);
    expect(document.body.textContent).not.toContain('Awa Diop');
  });
});
