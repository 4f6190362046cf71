import type { FastifyInstance, FastifyRequest } from 'fastify';
import { type Notification, NOTIFICATION_CATEGORIES } from '../../model/notifications.ts';
import { notificationRecord, notificationsOf, unreadCountOf } from '../notifications.ts';
import { clinicNow } from '../../shared/clinic-clock.ts';
import { type AppContext, signedIn } from '../../shared/context.ts';
import { languageOf, notFound } from '../../shared/errors.ts';
import { choiceParam, flagParam, paginate, textParam } from '../../shared/paging.ts';
import { pathId } from '../../shared/rules.ts';

type ById = { Params: { id: string } };

/** Each staff member's own notifications; another account's id answers 404, as an unknown one does. */
export async function notificationRoutes(app: FastifyInstance, context: AppContext): Promise<void> {
  const { store } = context;

  const ownOf = (request: FastifyRequest<ById>): Notification => {
    const account = signedIn(request);
    const id = pathId(request.params.id);
    const found = store.data.notifications.find((notification) => notification.id === id);
    if (!found || found.recipient !== account.id) throw notFound();
    return found;
  };

  app.get('/notifications/', async (request) => {
    const lang = languageOf(request);
    const rows = notificationsOf(store.data, signedIn(request), {
      archived: flagParam(request, 'archived'),
      unread: flagParam(request, 'unread'),
      category: choiceParam(request, 'category', NOTIFICATION_CATEGORIES),
      search: textParam(request, 'search'),
      lang,
    });
    return paginate(request, rows, (notification) => notificationRecord(notification, lang));
  });

  app.get('/notifications/unread-count/', async (request) => ({ count: unreadCountOf(store.data, signedIn(request)) }));

  app.post('/notifications/read-all/', async (request) => {
    const account = signedIn(request);
    let marked = 0;
    for (const notification of store.data.notifications) {
      if (notification.recipient === account.id && !notification.is_read) {
        notification.is_read = true;
        marked += 1;
      }
    }
    return { marked };
  });

  app.get<ById>('/notifications/:id/', async (request) => notificationRecord(ownOf(request), languageOf(request)));

  app.post<ById>('/notifications/:id/read/', async (request) => {
    const notification = ownOf(request);
    notification.is_read = true;
    return notificationRecord(notification, languageOf(request));
  });

  app.post<ById>('/notifications/:id/archive/', async (request) => {
    const notification = ownOf(request);
    notification.archived_at ??= clinicNow().toISOString();
    return notificationRecord(notification, languageOf(request));
  });
}
