import { Component } from '@angular/core';
import { TranslocoPipe } from '@jsverse/transloco';

// Holds the route until the page itself is built.
@Component({
  selector: 'app-portal-medical-record',
  imports: [TranslocoPipe],
  template: `<h1>{{ 'portal.medicalRecord.title' | transloco }}</h1>`,
})
export class PortalMedicalRecord {}
