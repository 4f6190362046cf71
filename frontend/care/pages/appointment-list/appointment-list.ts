import { Component } from '@angular/core';
import { TranslocoPipe } from '@jsverse/transloco';

// Holds the route until the page itself is built.
@Component({
  selector: 'app-appointment-list',
  imports: [TranslocoPipe],
  template: `<h1>{{ 'appointments.title' | transloco }}</h1>`,
})
export class AppointmentList {}
