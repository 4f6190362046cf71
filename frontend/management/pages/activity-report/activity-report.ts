import { Component } from '@angular/core';
import { TranslocoPipe } from '@jsverse/transloco';

// Holds the route until the page itself is built.
@Component({
  selector: 'app-activity-report',
  imports: [TranslocoPipe],
  template: `<h1>{{ 'nav.activityReport' | transloco }}</h1>`,
})
export class ActivityReport {}
