import { Component } from '@angular/core';
import { TranslocoPipe } from '@jsverse/transloco';

// Holds the route until the page itself is built.
@Component({
  selector: 'app-patient-list',
  imports: [TranslocoPipe],
  template: `<h1>{{ 'patients.title' | transloco }}</h1>`,
})
export class PatientList {}
