/** The signed-in account as the server sends it at sign-in, registration and from "/accounts/me/". */
export interface CurrentUser {
  id: number;
  username: string;
  first_name: string;
  last_name: string;
  photo: string | null;
  roles: string[];
  language: string;
  clinic: number;
  clinic_currency?: string;
  clinic_vat_rate: number | string;
  doctor_id: number | null;
}

/** Answer of sign-in and clinic registration. */
export interface AuthSession {
  access: string;
  refresh: string;
  user: CurrentUser;
}

/** Answer of the token refresh and of the own password change. */
export interface TokenPair {
  access: string;
  refresh?: string;
}

export interface LoginCredentials {
  email: string;
  password: string;
}
