import { HttpClient } from '@angular/common/http';
import { Injectable, inject } from '@angular/core';
import { Observable } from 'rxjs';

import { DEPARTMENTS_URL, Department, DepartmentArchiving, DepartmentModel, DepartmentToggle, departmentUrl } from '../../records/department';

/** The changes of the department resource; each call returns the pending request. */
@Injectable({ providedIn: 'root' })
export class DepartmentService {
  private readonly http = inject(HttpClient);

  create(model: DepartmentModel): Observable<Department> {
    return this.http.post<Department>(DEPARTMENTS_URL, model);
  }

  update(id: number, model: DepartmentModel): Observable<Department> {
    return this.http.patch<Department>(departmentUrl(id), model);
  }

  /** Only the server moves a status; each action has its own address. */
  changeStatus(id: number, action: DepartmentToggle | DepartmentArchiving): Observable<unknown> {
    return this.http.post(`${departmentUrl(id)}${action}/`, {});
  }

  activate(id: number): Observable<unknown> {
    return this.changeStatus(id, 'activate');
  }

  deactivate(id: number): Observable<unknown> {
    return this.changeStatus(id, 'deactivate');
  }

  archive(id: number): Observable<unknown> {
    return this.changeStatus(id, 'archive');
  }

  restore(id: number): Observable<unknown> {
    return this.changeStatus(id, 'restore');
  }
}
