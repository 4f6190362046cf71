import { ChangeDetectionStrategy, Component, inject } from '@angular/core';
import { MatButtonModule } from '@angular/material/button';
import { MAT_DIALOG_DATA, MatDialogModule, MatDialogRef } from '@angular/material/dialog';
import { MatIconModule } from '@angular/material/icon';
import { TranslocoPipe } from '@jsverse/transloco';

import { VisitLog } from '../../data/visit';
import { VisitForm } from '../visit-form/visit-form';

/** The correction of a visit on the day it began; closes with the corrected visit, or with nothing. */
@Component({
  selector: 'app-visit-edit-dialog',
  imports: [MatButtonModule, MatDialogModule, MatIconModule, TranslocoPipe, VisitForm],
  changeDetection: ChangeDetectionStrategy.OnPush,
  template: `
    <div class="app-dialog-header">
      <h2 mat-dialog-title>{{ 'visitors.editTitle' | transloco }}</h2>
      <button mat-icon-button type="button" class="close" [attr.aria-label]="'common.actions.close' | transloco" mat-dialog-close>
        <mat-icon>close</mat-icon>
      </button>
    </div>
    <mat-dialog-content>
      <app-visit-form [visit]="visit" (saved)="dialogRef.close($event)" (cancelled)="dialogRef.close()" />
    </mat-dialog-content>
  `,
})
export class VisitEditDialog {
  protected readonly dialogRef = inject<MatDialogRef<VisitEditDialog, VisitLog>>(MatDialogRef);
  protected readonly visit = inject<VisitLog>(MAT_DIALOG_DATA);
}
