import { Component } from '@angular/core';
import { RouterOutlet } from '@angular/router';

// Holds the frame's place in the route table until the frame itself is built.
@Component({
  selector: 'app-portal-shell',
  imports: [RouterOutlet],
  template: '<router-outlet />',
})
export class PortalShell {}
