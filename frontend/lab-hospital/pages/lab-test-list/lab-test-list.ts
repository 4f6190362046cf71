import { Component } from '@angular/core';
import { TranslocoPipe } from '@jsverse/transloco';

// Holds the route until the page itself is built.
@Component({
  selector: 'app-lab-test-list',
  imports: [TranslocoPipe],
  template: `<h1>{{ 'laboratory.catalogTitle' | transloco }}</h1>`,
})
export class LabTestList {}
