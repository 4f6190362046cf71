import { Component } from '@angular/core';
import { TranslocoPipe } from '@jsverse/transloco';

// Holds the route until the page itself is built.
@Component({
  selector: 'app-medical-record-list',
  imports: [TranslocoPipe],
  template: `<h1>{{ 'medicalRecords.title' | transloco }}</h1>`,
})
export class MedicalRecordList {}
