import { Component } from '@angular/core';
import { TranslocoPipe } from '@jsverse/transloco';

// Holds the route until the page itself is built.
@Component({
  selector: 'app-doctor-list',
  imports: [TranslocoPipe],
  template: `<h1>{{ 'nav.doctors' | transloco }}</h1>`,
})
export class DoctorList {}
