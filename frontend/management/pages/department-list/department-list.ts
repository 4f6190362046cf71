import { Component } from '@angular/core';
import { TranslocoPipe } from '@jsverse/transloco';

// Holds the route until the page itself is built.
@Component({
  selector: 'app-department-list',
  imports: [TranslocoPipe],
  template: `<h1>{{ 'nav.departments' | transloco }}</h1>`,
})
export class DepartmentList {}
