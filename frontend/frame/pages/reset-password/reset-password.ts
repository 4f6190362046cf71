import { Component } from '@angular/core';
import { TranslocoPipe } from '@jsverse/transloco';

// Holds the route until the page itself is built.
@Component({
  selector: 'app-reset-password',
  imports: [TranslocoPipe],
  template: `<h1>{{ 'password.reset.title' | transloco }}</h1>`,
})
export class ResetPassword {}
