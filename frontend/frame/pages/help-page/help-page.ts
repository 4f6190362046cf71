import { Component } from '@angular/core';
import { TranslocoPipe } from '@jsverse/transloco';

// Holds the route until the page itself is built.
@Component({
  selector: 'app-help-page',
  imports: [TranslocoPipe],
  template: `<h1>{{ 'help.pageTitle' | transloco }}</h1>`,
})
export class HelpPage {}
