import { Component } from '@angular/core';
import { TranslocoPipe } from '@jsverse/transloco';

// Holds the route until the page itself is built.
@Component({
  selector: 'app-portal-appointments',
  imports: [TranslocoPipe],
  template: `<h1>{{ 'portal.nav.appointments' | transloco }}</h1>`,
})
export class PortalAppointments {}
