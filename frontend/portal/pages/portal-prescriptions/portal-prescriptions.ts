import { Component } from '@angular/core';
import { TranslocoPipe } from '@jsverse/transloco';

// Holds the route until the page itself is built.
@Component({
  selector: 'app-portal-prescriptions',
  imports: [TranslocoPipe],
  template: `<h1>{{ 'portal.nav.prescriptions' | transloco }}</h1>`,
})
export class PortalPrescriptions {}
