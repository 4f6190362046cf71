import { Component } from '@angular/core';
import { TranslocoPipe } from '@jsverse/transloco';

// Holds the route until the page itself is built.
@Component({
  selector: 'app-activation',
  imports: [TranslocoPipe],
  template: `<h1>{{ 'activation.title' | transloco }}</h1>`,
})
export class Activation {}
