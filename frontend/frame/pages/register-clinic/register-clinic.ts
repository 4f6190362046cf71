import { Component } from '@angular/core';
import { TranslocoPipe } from '@jsverse/transloco';

// Holds the route until the page itself is built.
@Component({
  selector: 'app-register-clinic',
  imports: [TranslocoPipe],
  template: `<h1>{{ 'auth.register.title' | transloco }}</h1>`,
})
export class RegisterClinic {}
